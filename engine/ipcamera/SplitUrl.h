#pragma once
#include <string>

// Splits an IP camera's URL as the preview does: blanks trimmed, text up to and including
// "http://" dropped, host = text before the first "/", path = text after it. Without a "/" the
// host is empty and the whole text is the path. A ":" in the host splits off the port text,
// otherwise the port is "80". Always true; the port stays text (CHelperFunc::PortNumber checks it).
bool SplitUrl(std::string url, std::string& host, std::string& path, std::string& port);
