// The connection dialog: port, baud rate and communication type, connection attempts, the sensor's
// baud-rate change, ACCEPT and DISCARD. Shell code: it calls the link and shows what comes back.
#pragma once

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
