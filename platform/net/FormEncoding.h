#pragma once
#include <string>
#include <string_view>

// Text in a URL's query or a form body as browsers write it (application/x-www-form-urlencoded,
// bytes as they are, UTF-8 from a browser). Pure functions, any thread.

// The value as it was before a browser encoded it: "+" is a blank and "%XY" the byte XY (either
// letter case). A "%" without two hexadecimal digits after it stays as it is.
std::string FormDecode(std::string_view text);

// Every byte but letters, digits and "-", ".", "_", "~" as "%XY": the text then holds no blank,
// "?", "&", "=", "#" or control byte, passes whole through a request line and reads back with
// FormDecode.
std::string UrlEncode(std::string_view text);
