#pragma once
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/AlertType.h"
#include "netserver/mail/SMTPMail.h"

struct DeliveryResult;

// One e-mail or FTP delivery, prepared on the UI thread and carried out on the delivery thread.
struct DeliveryJob {
    enum Kind { Mail, Ftp };
    Kind kind = Mail;
    bool test = false;    // the settings pages' test: the mail refusal has its own text
    CAlertType settings;  // a copy: the server, credentials and folder
    CSMTPMail mail;       // Mail: composed and ready
    std::string file;     // Ftp: the local file
    int slot = 0;         // Ftp: names the prefixed remote file
    int part = 0;         // Ftp: which file of a clip that went on in new files; 0 the first
    std::string doneLog;  // the log line for the UI thread when the delivery succeeded
    std::string camera;   // an alert's: the camera's name, for the line that ends every delivery
    // Runs on the UI thread with the result, after the log line; may be empty.
    std::function<void(const DeliveryResult&)> then;
};

// What a delivery gave, for the UI thread.
struct DeliveryResult {
    int result = 0;        // 1 delivered
    std::string text;      // the result text the callers show
    std::string boxText;   // a set-up failure to show in a message box; empty when none
    std::string doneLog;   // the job's, to be logged when result is 1
    bool mail = true;      // the job's kind
    std::string camera;    // the job's
    std::string settings;  // the server settings the job used, so a change of them can be told apart
    std::function<void(const DeliveryResult&)> then;  // the job's
};

// Carries out a delivery with the given time-outs (ms); blocks the calling thread. Once a stop is
// asked for it gives up at once, its connection closed unanswered.
DeliveryResult RunDelivery(const DeliveryJob& job, int connectMs, int replyMs, std::stop_token stop = {});

// The e-mail of an alert: character set utf-8, To and Reply-To the recipients, the subject
// "Email From " + title, the message as text, each of `files` as an attachment (a clip that went on
// in a new file has several), From the sender (a "name <address>" sender gives the envelope its
// address alone).
CSMTPMail BuildAlertMail(const CAlertType& settings, const std::string& title,
                         const std::vector<std::string>& files);

// The remote name of an upload: the server folder with one "/" after it (none for an empty
// folder), then the prefix + slot + 1 + the file's own extension when the prefix is on and not
// empty, else the local file's name. A later `part` of a clip gets "-" + part before the
// extension under the prefix, so it does not replace the clip's first file on the server.
std::string FtpRemoteName(const CAlertType& settings, int slot, const std::string& localPath, int part = 0);
