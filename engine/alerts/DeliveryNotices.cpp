#include "engine/alerts/DeliveryNotices.h"

#include <utility>

#include "engine/alerts/DeliveryWorker.h"

bool DeliveryNotices::ShowFailure(const std::string& text, const DeliveryResult& result) {
    Box& box = m_boxes[text];
    box.mail = result.mail;
    const bool test = static_cast<bool>(result.then);
    // Alert failures for settings the box told of, standing or since, are logged only; a settings
    // page's test was asked for, and its failure is shown unless the box stands.
    const bool told = !test && !box.told.insert(result.settings).second;
    if (box.standing || told) return false;
    box.standing = true;
    return true;
}

void DeliveryNotices::FailureClosed(const std::string& text) {
    if (auto it = m_boxes.find(text); it != m_boxes.end()) it->second.standing = false;
}

void DeliveryNotices::Succeeded(const DeliveryResult& result) {
    for (auto& [text, box] : m_boxes)
        if (box.mail == result.mail) box.told.clear();
}

std::string DroppedDeliveriesText(DeliveryJob::Kind kind) {
    const bool mail = kind == DeliveryJob::Mail;
    return std::string(mail ? "Alert e-mails" : "Alert FTP uploads") + " are being dropped: the " +
           (mail ? "mail" : "FTP") +
           " server does not take them as fast as the alerts come, and no more than " +
           std::to_string(DeliveryWorker::kMaxWaiting) +
           " can wait for it. Check the server and the alert settings; the log counts the deliveries "
           "dropped.";
}
