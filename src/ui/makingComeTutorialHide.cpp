#include "ui/makingComeTutorialHide.h"

namespace game {

// Defined here so the class has one home for its virtual table.
makingComeTutorialHide::~makingComeTutorialHide() = default;

} // namespace game
