// The parameter controls' ranges come from core's limits table: at start-up and for each sensor's profile.
#include "support/tool_fixture.h"

#include "core/parameter_limits.h"
#include "gui/toolkit/toolkit.h"
#include "gui/window/parameter_bindings.h"
#include "gui/window/shell_state.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <utility>

#include <string>
#include <vector>

namespace {

struct Range {
    double minimum = -1, maximum = -1;
    bool operator==(const Range&) const = default;
};
void PrintTo(const Range& r, std::ostream* os) {
    *os << r.minimum << ".." << r.maximum;
}

Range RangeOfControl(QWidget* w) {
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return {double(spin->minimum()), double(spin->maximum())};
    if (auto* slider = qobject_cast<QSlider*>(w))
        return {double(slider->minimum()), double(slider->maximum())};
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        return {dspin->minimum(), dspin->maximum()};
    return {};
}

struct LimitsCase {
    const char* name;
    std::vector<std::string> simArgs;
    bool withSim;
    double evalEndMax;     // the sensor's MaxPixel
    double integrationMin; // the profile's shortest exposure
};
void PrintTo(const LimitsCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlLimits : public ToolFixture, public testing::WithParamInterface<LimitsCase> {};

TEST_P(ControlLimits, EveryParameterControlOffersItsFieldsRange) {
    const LimitsCase& c = GetParam();
    StartTool(c.simArgs, c.withSim);

    // The sensor-dependent limits, and a few fixed ones, as numbers.
    EXPECT_EQ(RangeOfControl(EvaluationForm().triggerPixelInput), (Range{0, c.evalEndMax}));
    // The inputs that correct a typed value on Enter take any 16-bit number; the correction then follows the
    // sensor (2000 into the evaluation end of a 1024-pixel sensor becomes 1024, into its begin 1023).
    for (QWidget* control :
         {static_cast<QWidget*>(MainForm().evalEndInput), static_cast<QWidget*>(MainForm().evalBeginInput),
          static_cast<QWidget*>(EvaluationForm().upperToleranceInput),
          static_cast<QWidget*>(EvaluationForm().lowerToleranceInput)})
        EXPECT_EQ(RangeOfControl(control), (Range{0, 65535})) << control->objectName().toStdString();
    if (c.withSim) {
        for (const auto& [spin, shown] : {std::pair{MainForm().evalEndInput, c.evalEndMax},
                                          std::pair{MainForm().evalBeginInput, c.evalEndMax - 1}}) {
            spin->setFocus();
            QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(spin, QString::number(c.evalEndMax + 976));
            QTest::keyClick(spin, Qt::Key_Return);
            EXPECT_EQ(tk::GetCtrlInt(spin), shown) << spin->objectName().toStdString();
        }
    }
    EXPECT_EQ(RangeOfControl(SignalForm().exposureTimeSlider), (Range{c.integrationMin, 20}));
    EXPECT_EQ(RangeOfControl(SignalForm().powerSlider), (Range{0, 1000}));
    EXPECT_EQ(RangeOfControl(SignalForm().videoThresholdSlider), (Range{10, 950}));
    EXPECT_EQ(RangeOfControl(SignalForm().teachValueInput), (Range{0, 65535}));
    EXPECT_EQ(RangeOfControl(CalibrationForm().slopeInput), (Range{0, 4294967295.0 / 1024}));

    // And every numeric control of a field against the table for the sensor identified.
    for (const FieldBinding& b : ParameterBindings()) {
        const Range shown = RangeOfControl(b.control(W()));
        const auto* limits = params::LimitsOf(b.field);
        ASSERT_NE(limits, nullptr);
        if (shown == Range{} || b.conversion == Conversion::Slope)
            continue; // selectors and the switch have no range; the slopes are shown in micrometres
        const auto range = params::RangeOf(*limits, W().sensor.profile());
        if (shown == Range{0, 65535} && range.maximum != 65535)
            continue; // an input that corrects on Enter, checked above
        EXPECT_EQ(shown, (Range{double(range.minimum), double(range.maximum)})) << limits->key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, ControlLimits,
    testing::Values(LimitsCase{"noSensorYet", {}, false, 4096, 0},
                    LimitsCase{"qz1024Pixels", {"--max-pixel", "1024"}, true, 1024, 0},
                    LimitsCase{"duo4096Pixels",
                               {"--firmware-text", "KORVA-DUO-F1-KN-R2 V3.15", "--family", "4",
                                "--model-code", "10522", "--max-pixel", "4096"},
                               true,
                               4096,
                               1}),
    [](const testing::TestParamInfo<LimitsCase>& tested) { return std::string(tested.param.name); });

} // namespace
