#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "netserver/mail/SMTPMailbox.h"

// Address lists read as mail programs write them (RFC 5322 3.4): mailboxes "name <address>" or a
// bare address, the name a run of words and quoted strings, comments in parentheses anywhere,
// groups "name: mailbox, ...;". Entries are separated by "," and, as people type them, by ";".
// A bad entry is skipped and the others stay; the names come back unquoted.
std::vector<CSMTPMailbox> ParseAddressList(std::string_view text);

// Whether `address` is a bare address a mail server takes in MAIL FROM and RCPT TO: a dot-atom or a
// quoted string, "@", a dot-atom or a domain literal. Characters beyond ASCII count as letters.
bool IsBareAddress(std::string_view address);

// The domain of a bare address: what follows its last "@" outside quotes; empty when there is none.
std::string_view DomainOf(std::string_view address);

// A display name for an address header: as it is when it is atoms and spaces, a quoted string when
// it is other printable ASCII ("Smith, J."), else encoded words as EncodeHeaderWords makes them.
std::string EncodeDisplayName(std::string_view name, const std::string& charset);
