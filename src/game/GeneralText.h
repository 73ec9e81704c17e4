#pragma once
// Line i of the chosen language's general text table (GameRecord::myText). Past
// the table's end it is an empty string, so no screen ever reads out of bounds.
#include <cstddef>
#include <string>

const std::string& generalText(std::size_t i);
