// The connection dialog: port, baud rate and communication type, connection attempts, the sensor's
// baud-rate change, ACCEPT and DISCARD. Shell code: it calls the link and shows what comes back.
#pragma once
#include <map>
#include <string>

// What the dialog remembers of the connection that was in use when it opened, so that DISCARD can bring
// that connection back after attempts on other ports or rates.
struct ConnectionDialogState {
    bool attempted = false;        // a connection attempt has closed the former port since the dialog opened
    bool formerOpen = false;       // the former port was open when the dialog opened
    bool formerIdentified = false; // and a sensor had been identified on it
    std::map<int, std::string> formerPortMap; // port numbers and their devices when the dialog opened
    bool busy = false; // an attempt, baud-rate change or DISCARD is talking to the sensor
};

extern ConnectionDialogState gConnectDialog;
void ResetConnectionDialogState();

// Shows the dialog after a failed echo check: CONNECT on, ACCEPT dimmed. When the dialog was closed, the
// values DISCARD restores are taken from its controls; during an attempt they stay those of the former
// connection.
void ShowConnectDialogAfterFailedEcho();

void RegisterConnectionDialogCallbacks();

int CC_TOGGBTNConnect(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_DROPCommType(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_CBTNTryToConnect(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int CC_CBTNAcceptComSetting(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
int CC_CBTNDiscardComSetting(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
int CC_CBTNChangeBaudRate(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
int CC_NUMrs232comport(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_DROPBaudRate(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_EDITIpAdress(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CC_DROPSerialDevice(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
int CC_CBTNRefreshDevices(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
