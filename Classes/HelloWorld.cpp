// The character page's configuration readers (see HelloWorld.h).
#include "Classes/HelloWorld.h"

#include "engine/assets/FileUtils.h"

// Fills one config_page from two files: parseConfigXml reads the general page data, then
// parseBiHua adds the strokes to the same record.
int HelloWorld::currentPage = 1;

bool HelloWorld::parseConfigXml(int page, config_page& config, std::string& version) {
    const bool pages = readPageConfig(stage::FileUtils::getInstance().getStringFromFile("config.xml"), page, config, version);
    const bool strokes = parseBiHua(page, config);
    return pages && strokes;
}

bool HelloWorld::parseBiHua(int /*page*/, config_page& config) {
    // currentPage must be set beforehand: while it is 1, a call for page 3 gets page 1's strokes.
    return readPageStrokes(stage::FileUtils::getInstance().getStringFromFile("config_bihua.xml"), currentPage, config);
}
