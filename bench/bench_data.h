// Data the benchmarks make for themselves in a temporary program folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "no_dialogs.h"

namespace dedidore::bench {

// A temporary folder, removed when the process ends.
const std::string& scratchFolder();
std::string makeFolder(const std::string& name); // under scratchFolder, GBK name

void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);

// Encoded pictures of noise, so compression cannot make them trivial.
std::string noisePng(int width, int height);
std::string noiseJpeg(int width, int height);
// Lossy, at quality 90, as image generators save WebP.
std::string noiseWebp(int width, int height);

// A GBK tag list value with n items "tagN，标签N；".
std::string tagListValue(int n);

// GBK text from UTF-8.
std::string gbk(const std::string& utf8);

} // namespace dedidore::bench
