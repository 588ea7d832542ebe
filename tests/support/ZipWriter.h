// Writes zip packages for the reader tests from named parts held in memory.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sw::test {

// Zip entries in order: part name and content.
using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Writes `parts` as a zip file, deflated except the parts named in `stored`, which are kept
// uncompressed (as an OpenDocument package keeps its "mimetype"). Throws std::runtime_error
// when the file cannot be written.
//
//   writeZip(dir.file("book.ods"), {{"mimetype", "application/..."}, {"content.xml", xml}}, {"mimetype"});
void writeZip(const std::filesystem::path& path, const ZipEntries& parts,
              const std::set<std::string>& stored = {});

} // namespace sw::test
