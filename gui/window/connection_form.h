// The controls of the connection dialog (ConnectionDialog), for the code that fills, reads and shows its
// fields.
#pragma once
#include "ui_connection_dialog.h"

struct Window;

const Ui::ConnectionDialog& ConnectionForm(Window& w);
