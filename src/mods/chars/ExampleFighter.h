#pragma once
// The example custom fighter: a mod package that registers one fighter from its entry script. It is
// the modders' starting point (docs/CUSTOM_CHARACTERS.md) and the fighter the tests play: a JSON scene
// inheriting the base fighter with a few states and hitboxes, a Lua extension, PNG frames and a WAV
// sound drawn here in code, and its "_metadata".

#include <map>
#include <string>
#include <string_view>

#include "engine/Expected.h"

namespace mods::chars {

inline constexpr std::string_view EXAMPLE_FOLDER = "ExampleFighter";
inline constexpr std::string_view EXAMPLE_NAME = "Dr. Ray";
inline constexpr std::string_view EXAMPLE_SCENE = "res://ExampleFighter/DrRay";

// Entry path -> bytes, in archive order.
std::map<std::string, std::string> example_fighter_files();
// Writes the package (through the zip writer).
engine::Expected<void> write_example_fighter(const std::string& zip_path);

}  // namespace mods::chars
