// The objective type of camera models: the change command with the type chosen, and the evaluation graph's
// range reset.
#pragma once
#include <cstdint>

struct Window;

// Sends the objective type `type`; without a confirmation a running live mode ends.
void StartChangeObjectiveType(Window& w, std::uint16_t type);
void ResetEvaluationGraph(Window& w);
