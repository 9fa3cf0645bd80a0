// The demo's command-line options, first-run data, mail list and account record on real SQLite.
#include <gtest/gtest.h>

#include "AccountRecord.h"
#include "DemoOptions.h"
#include "DemoRig.h"
#include "MailList.h"
#include "store/Statements.h"

using namespace kvmail::demo;
using kvtest::DemoRig;

TEST(DemoOptions, CommandsPortsAndStores) {
  DemoOptions o;
  ASSERT_EQ(parseOptions({}, &o), QString());
  EXPECT_TRUE(o.command.isEmpty());
  EXPECT_EQ(o.store.sqlitePath, defaultStorePath());
  EXPECT_EQ(o.store.userId, u"1"_s);

  ASSERT_EQ(parseOptions(u"--db /x/s.db send-receive --pop3-port 11110 "
                         "--smtp-port 2525"_s.split(u' '),
                         &o),
            QString());
  EXPECT_EQ(o.command, u"send-receive"_s);
  EXPECT_EQ(o.store.sqlitePath, u"/x/s.db"_s);
  EXPECT_EQ(o.pop3Port, 11110);
  EXPECT_EQ(o.smtpPort, 2525);
  // Unknown words, ports out of range, a show without its number, options of another command.
  for (const char* bad : {"fetch", "--pop3-port 0", "--smtp-port 70000", "--db", "--verbose",
                          "show", "show abc", "list --save-attachments /x", "send --to a@b"})
    EXPECT_FALSE(parseOptions(QString::fromUtf8(bad).split(u' '), &o).isEmpty()) << bad;
}

TEST(DemoOptions, PostgresAddressKeepsThePasswordOutOfErrors) {
  DemoOptions o;
  ASSERT_EQ(parseOptions(u"--db postgres://kv:geheim@10.0.0.5:5433/mail list"_s.split(u' '), &o),
            QString());
  EXPECT_EQ(o.store.engine, kvmail::host::SqlEngine::Postgres);
  EXPECT_EQ((QStringList{o.store.host, QString::number(o.store.port), o.store.database,
                         o.store.user, o.store.password}),
            (QStringList{"10.0.0.5", "5433", "mail", "kv", "geheim"}));
  EXPECT_EQ(o.store.userId, u"1"_s);  // the host user survives the address

  ASSERT_EQ(parseOptions({u"--db"_s, u"postgres://kv@db/mail"_s}, &o), QString());
  EXPECT_EQ(o.store.port, 5432);

  const QString error = parseOptions({u"--db"_s, u"postgres://kv:geheim@/"_s}, &o);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(error.contains(u"geheim"_s));
}

TEST(DemoFirstRun, FillsTheStoreOnceWithAccountProgramTemplateAndCustomers) {
  DemoRig rig;
  ASSERT_EQ(rig.openError, QString());
  ASSERT_EQ(seedDemoData(*rig.host), QString());  // a second start adds nothing
  EXPECT_EQ(rig.count(u"mailaccount"_s), 1);
  EXPECT_EQ(rig.count(u"mailaccountuser"_s, u"userid=1"_s), 1);
  EXPECT_EQ(rig.count(u"xt_objects"_s, u"progid=101"_s), 1);
  EXPECT_EQ(rig.count(u"MailTemplet"_s, u"progID=101"_s), 1);
  EXPECT_EQ(rig.count(QLatin1String(kCustomerTable)), 3);
  // The account's values are what the account dialog shows (its test).
  EXPECT_GT(rig.value(u"select length(email) from MailTemplet"_s).toInt(), 100);
}

TEST(DemoFirstRun, KeepsAnAccountTheHostAlreadyHas) {
  kvtest::StoreRig rig(kvtest::StoreRig::Engine::Sqlite, u"1"_s);
  kvmail::host::AccountSeed seed;
  seed.maid = 7;
  seed.name = u"公司邮箱"_s;
  ASSERT_EQ(rig.seedAccount(seed), QString());
  ASSERT_EQ(seedDemoData(*rig.host), QString());
  EXPECT_EQ(rig.row(u"select count(*), max(maname) from mailaccount"_s),
            (QStringList{"1", "公司邮箱"}));
}

class DemoStore : public ::testing::Test {
 protected:
  DemoRig rig;
  QString error;
};

TEST_F(DemoStore, QueuedMailIsWhatTheModuleSendsAndABrokenOneLeavesNoRow) {
  const long id = queueMail(*rig.host, demoOutgoingMail(u"演示"_s, u"d@x.test"_s), &error);
  ASSERT_GT(id, 0) << error.toStdString();
  // Queued as the composer queues (the row's columns are the store's test).
  EXPECT_EQ(rig.value(kvmail::sql::sendQueue()).toLong(), id);

  // A mail that cannot be written leaves no row.
  auto broken = demoOutgoingMail(u"演示"_s, u"d@x.test"_s);
  broken.attachmentPaths = {rig.path(u"missing.pdf"_s)};
  EXPECT_EQ(queueMail(*rig.host, broken, &error), 0);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(rig.count(u"msgmail"_s), 1);
}

TEST_F(DemoStore, ShowsDirectionAndHidesDeletedMail) {
  const auto mail = demoOutgoingMail(u"演示"_s, u"d@x.test"_s);
  const long queued = queueMail(*rig.host, mail, &error);
  const long sent = queueMail(*rig.host, mail, &error);
  const long gone = queueMail(*rig.host, mail, &error);
  rig.host->execute(kvmail::sql::markSent(u"127.0.0.1"_s, sent));
  rig.host->executeBound(u"update msgmail set del=1 where 邮件ID=?"_s, {qlonglong(gone)});
  rig.host->executeBound(
      u"insert into msgmail(邮件ID,CshgnsID,发件人,发件人邮箱,主题,附件,"
      "是否已读,messageID,del) values (?,1,'','w@x.test','来信',1,0,"
      "'127.0.0.1',null)"_s,
      {qlonglong(gone + 1)});

  const QList<MailRow> rows = readMailList(*rig.host, &error);
  ASSERT_EQ(error, QString());
  QStringList seen;  // key, direction, sender, attachment and read flags
  for (const MailRow& r : rows)
    seen << u"%1 %2 %3 %4%5"_s.arg(r.id)
                .arg(directionText(r), r.from)
                .arg(int(r.attachment))
                .arg(int(r.read));
  EXPECT_EQ(seen, (QStringList{u"%1 收件 w@x.test 10"_s.arg(gone + 1),
                               u"%1 已发 演示 <d@x.test> 01"_s.arg(sent),
                               u"%1 待发 演示 <d@x.test> 00"_s.arg(queued)}));
}

TEST(DemoAccountRecord, FlagsReadTheWayTheModuleReadsThemAndTheDefaultIsTheFallBack) {
  DemoRig rig;
  rig.host->execute(
      u"update mailaccount set maisnotdelete=2, maisafterdaydelete=2, "
      "madeleteday=5, maisout=3"_s);
  QString error;
  AccountRecord r = loadAccountRecord(*rig.host, &error);
  ASSERT_TRUE(r.exists);
  EXPECT_FALSE(r.keepOnServer);  // only exactly 1 keeps mail on the server
  EXPECT_TRUE(r.deleteAfterDays && r.isOut && r.hasPassword && r.forCurrentUser);
  EXPECT_EQ(r.deleteDays, 5);
  rig.host->execute(u"update mailaccount set maisnotdelete=1"_s);
  EXPECT_TRUE(loadAccountRecord(*rig.host, &error).keepOnServer);

  rig.host->execute(u"delete from mailaccountuser"_s);
  r = loadAccountRecord(*rig.host, &error);
  EXPECT_TRUE(r.exists && !r.forCurrentUser);
  rig.host->execute(u"delete from mailaccount"_s);
  r = loadAccountRecord(*rig.host, &error);
  EXPECT_TRUE(!r.exists && r.isDefault);  // a fresh one to fill in
}

TEST_F(DemoStore, InvalidFieldsAreRefusedAndChangeNothing) {
  const AccountRecord good = loadAccountRecord(*rig.host, &error);
  const QString before = rig.value(
      u"select maname||mafromemailaddress||"
      "masmtpservername from mailaccount"_s);
  const auto refused = [&](auto change) {
    AccountRecord r = good;
    change(r);
    const QString problem = saveAccountRecord(*rig.host, r);
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(problem, validateAccount(r));
  };
  refused([](AccountRecord& r) { r.name = u"  "_s; });
  refused([](AccountRecord& r) { r.smtp = u"x'; drop table msgmail"_s; });
  refused([](AccountRecord& r) { r.fromAddress = u"demo"_s; });
  refused([](AccountRecord& r) { r.replyTo = u"a@b@c"_s; });
  refused([](AccountRecord& r) { r.pop3.clear(); });
  refused([](AccountRecord& r) { r.userName.clear(); });
  refused([](AccountRecord& r) { r.smtpPort = 0; });
  refused([](AccountRecord& r) { r.pop3Security = 3; });
  refused([](AccountRecord& r) { r.certFile = u"/no/such/ca.pem"_s; });
  EXPECT_EQ(rig.value(u"select maname||mafromemailaddress||masmtpservername from "
                      "mailaccount"_s),
            before);
  EXPECT_EQ(validateAccount(good), QString());
}

TEST_F(DemoStore, ANewDefaultAccountTakesOverTheUser) {
  AccountRecord r = loadAccountRecord(*rig.host, &error);
  r.exists = false;  // as the dialog does on an empty store
  r.name = u"第二帐户"_s;
  r.isDefault = true;
  r.forCurrentUser = true;
  ASSERT_EQ(saveAccountRecord(*rig.host, r), QString());
  // Two accounts, the new one alone the default.
  EXPECT_EQ(rig.row(u"select count(*), sum(maisdefault=1), max(case when maisdefault=1 then maname "
                    "end) from mailaccount"_s),
            (QStringList{"2", "1", "第二帐户"}));
  EXPECT_EQ(rig.value(u"select maid from mailaccountuser where userid=1"_s), u"2"_s);
  EXPECT_EQ(rig.value(u"select mapassword from mailaccount where maid=2"_s), QString());
  EXPECT_EQ(loadAccountRecord(*rig.host, &error).name, u"第二帐户"_s);
}
