// Particle files (see Particles.h; the meaning of each key is in README.md).
#include "tools/assetgen/Particles.h"

#include <algorithm>

#include "tools/assetgen/Sheets.h"

namespace assetgen {

// Turns 'particle' recipe blocks into plist text, with one ordered key table driving both halves.
// parseParticleRecipes() fills each recipe with the table's defaults and overwrites the keys a
// block sets; particlePlist() then walks the same table and takes the values by position. That
// position is the contract between them: values[i] belongs to keys[i]. Numbers are checked while
// parsing but kept as their source text, so the writer copies them out as they were typed.
const std::vector<ParticleKey>& particleKeys() {
    using T = ParticleKey::Type;
    // Built once, on the first call, and shared by reference afterwards. Inserting or moving a row
    // shifts the slots of parser and writer together, and also changes the order of the keys in
    // the written file.
    static const std::vector<ParticleKey> keys = {
        {"maxParticles", T::Integer, "50"},
        {"duration", T::Real, "-1"},
        {"emissionRate", T::Real, "0"},
        {"emitterType", T::Integer, "0"},
        {"particleLifespan", T::Real, "1"},
        {"particleLifespanVariance", T::Real, "0"},
        {"angle", T::Real, "90"},
        {"angleVariance", T::Real, "0"},
        {"sourcePositionx", T::Real, "0"},
        {"sourcePositiony", T::Real, "0"},
        {"sourcePositionVariancex", T::Real, "0"},
        {"sourcePositionVariancey", T::Real, "0"},
        {"speed", T::Real, "0"},
        {"speedVariance", T::Real, "0"},
        {"gravityx", T::Real, "0"},
        {"gravityy", T::Real, "0"},
        {"radialAcceleration", T::Real, "0"},
        {"radialAccelVariance", T::Real, "0"},
        {"tangentialAcceleration", T::Real, "0"},
        {"tangentialAccelVariance", T::Real, "0"},
        {"rotationIsDir", T::Integer, "0"},
        {"maxRadius", T::Real, "0"},
        {"maxRadiusVariance", T::Real, "0"},
        {"minRadius", T::Real, "0"},
        {"minRadiusVariance", T::Real, "0"},
        {"rotatePerSecond", T::Real, "0"},
        {"rotatePerSecondVariance", T::Real, "0"},
        {"startParticleSize", T::Real, "16"},
        {"startParticleSizeVariance", T::Real, "0"},
        {"finishParticleSize", T::Real, "-1"},
        {"finishParticleSizeVariance", T::Real, "0"},
        {"rotationStart", T::Real, "0"},
        {"rotationStartVariance", T::Real, "0"},
        {"rotationEnd", T::Real, "0"},
        {"rotationEndVariance", T::Real, "0"},
        {"startColorRed", T::Real, "1"},
        {"startColorGreen", T::Real, "1"},
        {"startColorBlue", T::Real, "1"},
        {"startColorAlpha", T::Real, "1"},
        {"startColorVarianceRed", T::Real, "0"},
        {"startColorVarianceGreen", T::Real, "0"},
        {"startColorVarianceBlue", T::Real, "0"},
        {"startColorVarianceAlpha", T::Real, "0"},
        {"finishColorRed", T::Real, "1"},
        {"finishColorGreen", T::Real, "1"},
        {"finishColorBlue", T::Real, "1"},
        {"finishColorAlpha", T::Real, "0"},
        {"finishColorVarianceRed", T::Real, "0"},
        {"finishColorVarianceGreen", T::Real, "0"},
        {"finishColorVarianceBlue", T::Real, "0"},
        {"finishColorVarianceAlpha", T::Real, "0"},
        {"blendFuncSource", T::Integer, "770"},
        {"blendFuncDestination", T::Integer, "771"},
        {"textureFileName", T::String, ""},
    };
    return keys;
}

// Linear search by name. A key that is not in the list is no error here, unlike in the parser.
std::string ParticleRecipe::value(const std::string& key) const {
    for (const auto& [k, v] : values) {
        if (k == key) return v;
    }
    return "";
}

std::vector<ParticleRecipe> parseParticleRecipes(const std::vector<RecipeBlock>& blocks) {
    std::vector<ParticleRecipe> out;
    const auto& keys = particleKeys();
    for (const RecipeBlock& block : blocks) {
        const RecipeLine& h = block.header;
        if (h.keyword() != "particle") h.fail("expected 'particle', found '" + h.keyword() + "'");
        h.allowKeys({});
        auto bare = h.bareWords();
        if (bare.size() != 1) h.fail("'particle' takes one file name");
        ParticleRecipe r;
        r.file = bare[0];
        r.where = h;
        // Fill every slot before reading the body, so that slot i matches keys[i] however few keys
        // the block sets and in whatever order.
        for (const ParticleKey& k : keys) r.values.emplace_back(k.name, k.defaultValue);
        // The slots already hold defaults, so they cannot show whether a line has set them; the
        // names met so far are kept apart to catch repeats.
        std::vector<std::string> seen;
        for (const RecipeLine& line : block.body) {
            line.allowKeys({});
            if (line.words.size() != 2) line.fail("one 'key value' pair per line");
            const std::string& key = line.keyword();
            const std::string& value = line.words[1].key;
            auto it = std::find_if(keys.begin(), keys.end(), [&](const ParticleKey& k) { return key == k.name; });
            // The steps below dereference `it`, so they count on fail() not returning.
            if (it == keys.end()) line.fail("'" + key + "' is not a particle file key (README.md lists them)");
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) line.fail("'" + key + "' is set twice");
            seen.push_back(key);
            if (it->type == ParticleKey::Type::Integer) {
                double d = parseNumber(value, line);
                // Whole means equal to its own truncation: 60 passes, while 60.5 truncates to 60,
                // differs and is refused.
                if (d != static_cast<long>(d)) line.fail("'" + key + "' takes a whole number");
            } else if (it->type == ParticleKey::Type::Real) {
                // Called for its check alone; the parsed number is dropped and the source text is
                // stored.
                parseNumber(value, line);
            }
            // The distance from the table's start is the slot: emissionRate is the third row, so
            // it goes to values[2].
            r.values[static_cast<size_t>(it - keys.begin())].second = value;
        }
        // Tested after the body because any line of it may name the texture. The error points at
        // the header, as there may be no line to blame.
        if (r.value("textureFileName").empty()) h.fail("a particle file needs textureFileName");
        out.push_back(std::move(r));
    }
    return out;
}

// Needs a recipe with a value for each key, as the parser leaves it: values is indexed by table
// position without a size check, and its stored names are not compared.
std::string particlePlist(const ParticleRecipe& recipe) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const auto& keys = particleKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& v = recipe.values[i].second;
        out += "    <key>" + std::string(keys[i].name) + "</key>\n";
        switch (keys[i].type) {
            case ParticleKey::Type::Integer: out += "    <integer>" + v + "</integer>\n"; break;
            case ParticleKey::Type::Real: out += "    <real>" + v + "</real>\n"; break;
            // Free text needs escaping, or a & or < in it would break the XML. The two numeric
            // types go out raw because they went through parseNumber() when the recipe was read.
            case ParticleKey::Type::String: out += "    <string>" + xmlEscape(v) + "</string>\n"; break;
        }
    }
    out += "</dict>\n</plist>\n";
    return out;
}

}  // namespace assetgen
