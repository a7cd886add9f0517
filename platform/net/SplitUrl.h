#pragma once
#include <string>

// Splits a camera's picture URL: blanks trimmed, text up to and including the first "http://"
// dropped, host = text before the first "/", path = text after it. Without a "/" the host is empty
// and the whole text is the path. A ":" in the host splits off the port text, otherwise the port
// is "80". Always 1; the port stays text (the caller checks it). Any thread.
int SplitUrl(std::string url, std::string& host, std::string& path, std::string& port);
