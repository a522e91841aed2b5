#pragma once
// Qt takes the user's locale for the whole C library when its application object starts. Numbers are
// read and written with a point in every file, message and mod script, so the numeric part goes back to
// "C" straight after; Qt's own QLocale keeps the user's for anything shown in the user's form.

#include <clocale>

namespace engine {

inline void use_point_for_numbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace engine
