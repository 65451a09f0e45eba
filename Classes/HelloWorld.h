// HelloWorld: the character page. So far it holds the page's configuration readers; the scene
// itself (list, board, carrying, the three modes) is built on them next.
//
// parseConfigXml reads "config.xml" for a page and then calls parseBiHua, which reads
// "config_bihua.xml" into the stroke fields. Both files are found through the resource search paths;
// the first of each name serves all five pages. parseBiHua selects its page by currentPage (the page
// the scene was built for), not by its argument, so a page scene always reads its own strokes.
// Not here: the records and the reading by position (ConfigPage).
// Depends on: ConfigPage, engine/assets (FileUtils).
#pragma once

#include <string>

#include "Classes/ConfigPage.h"

class HelloWorld {
public:
    // The page being shown, 1 to 5 (set by the page scene when it is built).
    static int currentPage;

    // Reads config.xml page `page` into `config` and its "version" text into `version`, then the
    // strokes (parseBiHua). False when either file is missing or lacks the page (logged); what was
    // read stays in `config`.
    static bool parseConfigXml(int page, config_page& config, std::string& version);
    // Reads config_bihua.xml page currentPage into the stroke fields of `config`'s characters.
    static bool parseBiHua(int page, config_page& config);
};
