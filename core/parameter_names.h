// The names the window's pages show for the parameter fields, so that korva-cli names a field as the window's
// comparison does: the caption beside its control, qualified by its group where two controls share one.
#pragma once
#include <string>

namespace params {

// The field with the parameter-file key `key` as the pages name it; a field no control shows by its key.
std::string ShownFieldName(const std::string& key);

} // namespace params
