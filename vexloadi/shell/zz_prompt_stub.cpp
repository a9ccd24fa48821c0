// local only, not committed
#include "pc/pc.h"
namespace vexloadi {
void PromptText(const char* text, int column) {
  pc::con::Window(1, 25, 80, 25);
  pc::con::GotoXY(column, 1);
  pc::con::CPuts(text);
}
}  // namespace vexloadi
