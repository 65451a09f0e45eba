// Particle recipes and the particle files (XML plists) written from them.
//
//   particle hua.plist
//     maxParticles 60
//     startColorRed 1.0
//     ...
//   end
// Every key of the particle file format is known here with its type and default (README.md lists them
// with their meaning); a recipe sets the ones it needs, and the file always carries the full set, in a
// fixed order. An unknown key is an error. Depends on nothing but RecipeText.h.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/RecipeText.h"

namespace assetgen {

struct ParticleKey {
    const char* name;
    enum class Type { Integer, Real, String } type;
    const char* defaultValue;
};

// The keys in the order they are written.
const std::vector<ParticleKey>& particleKeys();

struct ParticleRecipe {
    std::string file;                                         // e.g. "hua.plist"
    std::vector<std::pair<std::string, std::string>> values;  // every key, in particleKeys() order
    RecipeLine where;
    std::string value(const std::string& key) const;
};

std::vector<ParticleRecipe> parseParticleRecipes(const std::vector<RecipeBlock>& blocks);
std::string particlePlist(const ParticleRecipe& recipe);

}  // namespace assetgen
