/*
 * Carries out one prepared e-mail or FTP job from start to finish on the calling thread and builds
 * what such a job needs: the composed mail and the remote file name. RunDelivery picks the mail or
 * the FTP path by the job's kind, then copies onto the outcome what the UI thread needs to log it,
 * show it or answer a test. Nothing is shared between calls: each opens its own connection, with
 * the time-outs and the stop token set before it connects.
 */
#include "engine/alerts/Delivery.h"

#include <stop_token>

#include "core/HelperFunc.h"
#include "netserver/mail/FtpClient.h"
#include "netserver/mail/SMTPConnection.h"

namespace {

DeliveryResult SendMail(const DeliveryJob& job, int connectMs, int replyMs, std::stop_token stop) {
    DeliveryResult r;
    const CAlertType& s = job.settings;
    CSMTPConnection smtp;
    smtp.SetTimeouts(connectMs, replyMs);
    smtp.SetStop(stop);
    if (!smtp.Connect(s.m_strSmtpServer, s.m_nAuthType, s.m_strSenderEmail, s.m_strSmtpPassword,
                      s.m_nSmtpPort)) {
        // r.result is still 0 here, which marks the failure; only this path fills boxText, so a
        // refused mail further down leaves it empty.
        r.text = "Cannot connect to the SMTP Email Server!";
        r.boxText = smtp.GetSetupFailure();
        return r;
    }
    if (!smtp.SendMail(job.mail)) {
        r.text =
            job.test
                ? "Successfully connect to the SMTP Email Server, but the server do not accept your email "
                  "setting.Please ensure your input is correct."
                : "Successfully connect to the SMTP Email Server, but the server do not accept the standard "
                  "email command.";
        return r;
    }
    r.text = "Send the email successfully.";
    r.result = 1;
    return r;
}

DeliveryResult Upload(const DeliveryJob& job, int connectMs, int replyMs, std::stop_token stop) {
    DeliveryResult r;
    const CAlertType& s = job.settings;
    CFtpClient ftp;
    ftp.SetTimeouts(connectMs, replyMs);
    ftp.SetStop(stop);
    if (!ftp.LogOn(s.m_strFtpServer, s.m_nFtpPort, s.m_strFtpUser, s.m_strFtpPassword)) {
        r.text = "Log to the FTP server failed.";
        return r;
    }
    const bool sent = ftp.TransferFile(FtpRemoteName(s, job.slot, job.file, job.part), job.file);
    // The outcome is already held in `sent`, so logging off can't change what is reported.
    ftp.LogOff();
    r.result = sent ? 1 : 0;
    r.text = sent ? "FTP Upload successfully." : "Upload the file to the server failed.";
    return r;
}

// What names the server and the log-on of a job, one field a line.
std::string ServerSettings(const DeliveryJob& job) {
    const CAlertType& s = job.settings;
    std::string out;
    // The line break keeps neighbouring fields apart: "ab" then "c" must not give the same text as
    // "a" then "bc".
    const auto add = [&out](const std::string& field) { out += field + '\n'; };
    if (job.kind == DeliveryJob::Mail) {
        for (const std::string* field : {&s.m_strSmtpServer, &s.m_strSenderEmail, &s.m_strSmtpPassword})
            add(*field);
        add(std::to_string(s.m_nSmtpPort));
        add(std::to_string(s.m_nAuthType));
    } else {
        for (const std::string* field : {&s.m_strFtpServer, &s.m_strFtpUser, &s.m_strFtpPassword})
            add(*field);
        add(std::to_string(s.m_nFtpPort));
    }
    return out;
}

}  // namespace

DeliveryResult RunDelivery(const DeliveryJob& job, int connectMs, int replyMs, std::stop_token stop) {
    DeliveryResult r = job.kind == DeliveryJob::Mail ? SendMail(job, connectMs, replyMs, stop)
                                                     : Upload(job, connectMs, replyMs, stop);
    // Set for failures too: DeliveryNotices::ShowFailure compares `settings` with those already
    // told of, and takes a non-empty `then` as the sign of a test.
    r.doneLog = job.doneLog;
    r.mail = job.kind == DeliveryJob::Mail;
    r.camera = job.camera;
    r.settings = ServerSettings(job);
    r.then = job.then;
    return r;
}

CSMTPMail BuildAlertMail(const CAlertType& settings, const std::string& title,
                         const std::vector<std::string>& files) {
    CSMTPMail mail;
    mail.SetCharset("utf-8");
    mail.AddRecipients(settings.m_strRecipient, CSMTPMail::kTo);
    mail.SetSubject("Email From " + title);
    mail.AddTextBody(settings.m_strMailMessage);
    // One path, one attachment: a file name may hold "," or ";".
    for (const std::string& file : files)
        if (!file.empty()) mail.AddAttachment(file);
    // The sender may be written "name <address>": the envelope takes the address, the header both.
    const auto sender = CSMTPMail::ParseAddressList(settings.m_strSenderEmail);
    // A sender that yields no mailbox is used as typed, since front() needs a non-empty list.
    mail.SetFrom(sender.empty() ? CSMTPMailbox(settings.m_strSenderEmail) : sender.front());
    mail.SetReplyTo(settings.m_strRecipient);
    return mail;
}

std::string FtpRemoteName(const CAlertType& settings, int slot, const std::string& localPath, int part) {
    std::string name = localPath;
    CHelperFunc::GetFileNameFromPath(localPath, name);
    if (settings.m_bUseFtpPrefix == 1 && !settings.m_strFtpPrefix.empty()) {
        // Searched in the bare name, and from its end: "a.b.mp4" keeps ".mp4". With prefix "cam",
        // slot 0 and part 2 the result is "cam1-2.mp4"; part 0 gives "cam1.mp4".
        const auto dot = name.rfind('.');
        name = settings.m_strFtpPrefix + std::to_string(slot + 1) +
               (part > 0 ? "-" + std::to_string(part) : std::string()) +
               (dot == std::string::npos ? std::string() : name.substr(dot));
    }
    const std::string& folder = settings.m_strFtpDir;
    if (folder.empty()) return name;
    // The empty folder has returned above, so back() has a character to read.
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}
