// Sensor-dependent bounds and scales, set from the hardware information of the identified sensor.
#pragma once
#include <cstdint>

struct ProfileState {
    std::uint16_t maxPixel = 4096;
    std::uint16_t modelCode = 80;
    std::uint16_t firmwareVersion = 0; // version x 100; 0 while no sensor is identified
    std::uint16_t hardwareFamily = 0;
    std::uint16_t rangeWord = 0;
    std::uint16_t scaleWord = 0;
    std::uint16_t hardwareWords[13] = {}; // raw words w0..w12 of the last hardware-information reply
    std::uint16_t evalWindowMin = 1;
    std::uint16_t evalWindowMax = 1024;
    std::uint16_t integrationTimeMinimum = 0; // the shortest exposure the Integration-Time control offers
    std::uint16_t videoFullScale = 255;
    std::uint16_t videoPointCount = 256;
    std::uint16_t lengthResolutionCode = 0;
};
