#pragma once
// The game's language tables, loaded and installed for as long as this lives (a test suite's
// set-up keeps one), with the mission texts of the first table.

#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"

namespace testing_support {

class InstalledLanguageTables {
  public:
    InstalledLanguageTables() : tables_(game::LanguageTables::load(SNIPER_CONTENT_DIR)) {
        game::ConstantStrings::initialiseMissionTexts(tables_.table(0));
        game::ConstantStrings::installTables(&tables_);
    }
    ~InstalledLanguageTables() { game::ConstantStrings::installTables(nullptr); }
    InstalledLanguageTables(const InstalledLanguageTables&) = delete;
    InstalledLanguageTables& operator=(const InstalledLanguageTables&) = delete;

  private:
    game::LanguageTables tables_;
};

} // namespace testing_support
