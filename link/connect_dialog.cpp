/*
 * Passes the link's request for the connection dialog on to the application's own dialog.
 */
#include "connect_dialog.h"

#include "app/connection_dialog.h"

void OpenConnectDialogAfterFailedEcho() {
    ShowConnectDialogAfterFailedEcho();
}
