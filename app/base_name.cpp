/*
 * Cuts a path down to its file name, then drops everything from that name's last dot onward.
 */
#include "app/base_name.h"

#include "shell/file_utils.h"

namespace veziv {

std::u16string BaseNameOf(const std::u16string& path) {
  std::u16string name = FileNameOf(path);
  const std::size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  return name;
}

}  // namespace veziv
