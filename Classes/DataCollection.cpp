// The page-visit hooks: page changes become log lines, the rest does nothing.
#include "Classes/DataCollection.h"

#include "engine/base/Log.h"

void DataCollection::init(const std::string& /*appKey*/, const std::string& /*channel*/) {}

void DataCollection::enterBackground() {}

void DataCollection::enterForeground() {}

void DataCollection::end() {}

void DataCollection::enterPage(const std::string& page) { stage::log("enterPage: %s", page.c_str()); }

void DataCollection::exitPage(const std::string& page) { stage::log("exitPage: %s", page.c_str()); }
