#include "core/parameter_backup.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

TEST(ParameterBackup, NameIsModelFirmwareTimeAndMemoryInSafeCharacters) {
    const sys_seconds at = sys_days{2027y / 1 / 5} + 10h + 12min + 3s;
    struct Case {
        std::string model;
        std::uint16_t firmware;
        int attempt;
        std::string name;
    };
    const Case cases[] = {
        {"KORVA-QZ-B4-PUL2", 315, 1, "KORVA-QZ-B4-PUL2_FW3.15_2027-01-05T10-12-03_eeprom.ini"},
        {"KORVA-QZ-E5", 402, 1, "KORVA-QZ-E5_FW4.02_2027-01-05T10-12-03_eeprom.ini"},
        // A name that is taken gets a number.
        {"KORVA-QZ-E5", 402, 2, "KORVA-QZ-E5_FW4.02_2027-01-05T10-12-03_eeprom-2.ini"},
        // Separators, blanks and other bytes of the sensor's text cannot leave the folder or split the name.
        {"../../etc/passwd", 315, 1, "etc-passwd_FW3.15_2027-01-05T10-12-03_eeprom.ini"},
        {"A B:C*?\"<>|\\\n\xe9", 315, 1, "A-B-C---------_FW3.15_2027-01-05T10-12-03_eeprom.ini"},
        {".hidden", 315, 1, "hidden_FW3.15_2027-01-05T10-12-03_eeprom.ini"},
        {"-rf", 315, 1, "rf_FW3.15_2027-01-05T10-12-03_eeprom.ini"},
        // Nothing known: a name all the same.
        {"", 0, 1, "sensor_2027-01-05T10-12-03_eeprom.ini"},
        {"///", 0, 1, "sensor_2027-01-05T10-12-03_eeprom.ini"},
        {std::string(100, 'M'), 315, 1, std::string(40, 'M') + "_FW3.15_2027-01-05T10-12-03_eeprom.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(params::BackupFileName(c.model, c.firmware, at, "eeprom", c.attempt), c.name);
    }
}

} // namespace
