#pragma once
// Snapshots of a view: its pixels written as JPEG (quality 75), BMP (24 bits), PNG or TGA (32 bits),
// chosen by the file's extension in any case; a name with another extension gets ".png" added.
#include <cstdint>
#include <string>
#include <vector>

// RGBA bytes, width * 4 per row, the top row first. *written gets the path actually used. False
// when the image is empty or the file cannot be written (nothing is left behind then).
bool SaveSnapshotPixels(const std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path,
                        std::string* written = nullptr);

// The current OpenGL context's framebuffer of width x height (bottom row first, as OpenGL gives it).
bool SaveSnapshotOfCurrentContext(int width, int height, const std::string& path, std::string* written = nullptr);
