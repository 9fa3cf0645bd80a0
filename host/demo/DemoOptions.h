#pragma once
// The demo's command line: which store to open and, for scripted runs, which operation to run.
#include <QString>
#include <QStringList>

#include "SqlHostSystem.h"

namespace kvmail::demo {

// What the compose command writes into the compose window.
struct ComposeOptions {
  QString to;
  QString subject;
  QString bodyFile;
  QStringList attachments;
  bool send = false;  // press 发送; otherwise the mail is saved to the queue on closing
};

struct DemoOptions {
  host::HostOptions store;   // the host's database
  QString command;           // empty: open the main window
  int pop3Port = 0;          // 0: leave the account's POP3 port as it is
  int smtpPort = 0;          // 0: leave the account's SMTP port as stored
  int timeoutSeconds = 300;  // a scripted run that has not ended by then stops and fails
  bool help = false;
  long showId = 0;             // show: the mail to open in the viewer
  QString saveAttachmentsDir;  // show: save every attachment there through 附件另存为
  ComposeOptions compose;
};

// The commands of a scripted run.
QStringList scriptedCommands();

// The store when --db is not given: kvhost/kvhost.db under the XDG data folder.
QString defaultStorePath();

// "postgres://user[:password]@host[:port]/database"; the password may come from PGPASSWORD.
// The error text, empty on success.
QString parsePostgresUrl(const QString& url, host::HostOptions* out);

// The arguments after the program name; the error text, empty on success.
QString parseOptions(const QStringList& args, DemoOptions* out);

QString usageText();

}  // namespace kvmail::demo
