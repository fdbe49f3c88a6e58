/*
 * Translates a parameter field's file key into the caption the window shows for it, by a linear
 * search through one constant table. A key without a row comes back unchanged, so the lookup has
 * no failure result to check.
 */
#include "core/parameter_names.h"

#include <iterator>

namespace params {

namespace {

struct ShownName {
    const char* key;
    const char* name;
};

// Key in parameter files -> caption on the pages (checked against the pages by the window's tests).
constexpr ShownName kShownNames[] = {
    {"Power", "Power"},
    {"Power-Mode", "Power mode"},
    {"Polarity", "Output polarity"},
    {"Eval-Mode", "Evaluation mode"},
    {"Eval-Begin", "E-BEG"},
    {"Eval-End", "E-END"},
    {"Teach-Value", "Teach [pixel]"},
    {"Upper-Tolerance", "Tol. upper [pixel]"},
    {"Lower-Tolerance", "Tol. lower [pixel]"},
    {"Average", "Average [scans]"},
    {"Ext.-Input-Mode", "Ext. input IN0"},
    {"Analog-Out-Mode", "Analog output: Mode"},
    {"CCD-Operation-Mode", "CCD operation mode"},
    {"Hardware-Mode", "Hardware mode"},
    {"Video-Thd-Mode", "V-THD mode"},
    {"Video-Thd-Fix", "V-threshold"},
    {"RS-232-Mode", "RS-232 mode"},
    {"Filter-Type", "Filter"},
    {"Analog-Zoom-Mode", "Zoom"},
    {"Integration-Time", "Exposure [ms]"},
    {"Tolerance-Mode", "Tolerance mode"},
    {"Int.-Trigger-Mode", "Internal trigger: Mode"},
    {"Trigger-Pixel", "Min. pixels"},
    {"um-Slope", "Slope"},
    {"um-Slope-Width", "Width"},
};

} // namespace

std::string ShownFieldName(const std::string& key) {
    // The std::string on the left makes this a comparison of characters, not of pointers. It is
    // exact in case and punctuation: "um-slope" finds no row.
    for (const ShownName& n : kShownNames)
        if (key == n.key)
            return n.name;
    // Video-Thd-Auto, for one, has no row and is returned as it is.
    return key;
}

} // namespace params
