// Builds the widget of one panel from its Designer description.
#pragma once

class QWidget;

// Returns a new parentless widget for panel `resourceNumber`, or nullptr when there is no such panel.
QWidget* CreatePanelWidget(int resourceNumber);
