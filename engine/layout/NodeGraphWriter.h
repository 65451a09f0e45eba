// NodeGraphWriter: turns a NodeDescription tree into node-graph bytes (format in NodeGraphFormat.h).
//
// Used by the asset tool to compile layout sources and by tests to make files. It refuses what the
// reader would refuse (an unknown base class, a string over the bound, a name without a target or a
// target without a name, too many nodes or levels, a font size out of range, a number that is not
// finite), so whatever it writes reads back as the same tree. Fields that a node's base class does not
// hold are not written. Output is deterministic: the same tree gives the same bytes.
// Depends on engine/base and engine/assets (FileUtils, for the file form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layout/NodeGraphFormat.h"

namespace stage {

class NodeGraphWriter {
public:
    // The bytes of a file whose root is `root`; false (and a reason in `error`) when the tree cannot
    // be written, with `out` left empty.
    static bool writeToBytes(const NodeDescription& root, std::vector<uint8_t>& out, std::string* error = nullptr);

    // The same, written to `path` atomically (a half-written file never replaces an old one). Logs and
    // returns false on failure.
    static bool writeToFile(const NodeDescription& root, const std::string& path, std::string* error = nullptr);
};

}  // namespace stage
