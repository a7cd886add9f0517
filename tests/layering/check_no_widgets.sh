#!/usr/bin/env bash
# The layers below the windows build without Qt Widgets: no widget header may appear under them.
set -euo pipefail
root="$1"
dirs=()
for d in core netserver platform/media platform/net engine; do
  [[ -d "$root/$d" ]] && dirs+=("$root/$d")
done
((${#dirs[@]} == 0)) && exit 0
# The platform window pieces are separate from the media and net layers.
hits=$(grep -rnE '#include *<(QtWidgets/|QWidget|QDialog|QApplication|QMessageBox|QFileDialog|QPushButton|QLabel|QMenu|QMainWindow)' \
  "${dirs[@]}" --include='*.h' --include='*.cpp' || true)
if [[ -n "$hits" ]]; then
  echo "widget includes below the window layer:"
  echo "$hits"
  exit 1
fi
echo "no widget includes below the window layer"
