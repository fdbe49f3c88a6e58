// The connection dialog: port, baud rate and communication type, connection attempts, baud-rate change.
#pragma once

// Opens the dialog after a failed echo check: CONNECT on, ACCEPT dimmed, DISCARD values taken from the
// dialog.
void OpenConnectDialogAfterFailedEcho();
