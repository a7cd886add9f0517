#pragma once
#include <string>
#include <utility>

// One e-mail address with an optional display name. A plain value.
class CSMTPMailbox {
public:
    CSMTPMailbox() = default;
    explicit CSMTPMailbox(std::string address, std::string displayName = {})
        : m_strDisplayName(std::move(displayName)), m_strAddress(std::move(address)) {}

    const std::string& GetDisplayName() const { return m_strDisplayName; }
    const std::string& GetAddress() const { return m_strAddress; }

    // "name <address>" when there is a display name, else the address alone.
    std::string GetFormatted() const {
        return m_strDisplayName.empty() ? m_strAddress : m_strDisplayName + " <" + m_strAddress + ">";
    }

private:
    std::string m_strDisplayName;
    std::string m_strAddress;
};
