/* A program put where an attacker would put one (regedit.exe beside the
 * installer, C:\My.exe before a path with blanks): it only marks that it ran. */
#include "mark.h"

int main(void) {
  LeaveMark(NULL, ".ran");
  return 0;
}
