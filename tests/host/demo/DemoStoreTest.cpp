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
  EXPECT_TRUE(defaultStorePath().endsWith(QStringLiteral("/kvhost/kvhost.db")));
  EXPECT_EQ(o.store.userId, QStringLiteral("1"));

  ASSERT_EQ(parseOptions(QStringLiteral("--db /x/s.db send-receive --pop3-port 11110 "
                                        "--smtp-port 2525")
                             .split(u' '),
                         &o),
            QString());
  EXPECT_EQ(o.command, QStringLiteral("send-receive"));
  EXPECT_EQ(o.store.sqlitePath, QStringLiteral("/x/s.db"));
  EXPECT_EQ(o.pop3Port, 11110);
  EXPECT_EQ(o.smtpPort, 2525);
  for (const char* bad : {"fetch", "--pop3-port 0", "--smtp-port 70000", "--db", "--verbose"})
    EXPECT_FALSE(parseOptions(QString::fromUtf8(bad).split(u' '), &o).isEmpty()) << bad;
}

TEST(DemoOptions, PostgresAddressKeepsThePasswordOutOfErrors) {
  DemoOptions o;
  ASSERT_EQ(
      parseOptions(QStringLiteral("--db postgres://kv:geheim@10.0.0.5:5433/mail list").split(u' '),
                   &o),
      QString());
  EXPECT_EQ(o.store.engine, kvmail::host::SqlEngine::Postgres);
  EXPECT_EQ((QStringList{o.store.host, QString::number(o.store.port), o.store.database,
                         o.store.user, o.store.password}),
            (QStringList{"10.0.0.5", "5433", "mail", "kv", "geheim"}));
  EXPECT_EQ(o.store.userId, QStringLiteral("1"));  // the host user survives the address

  ASSERT_EQ(parseOptions({QStringLiteral("--db"), QStringLiteral("postgres://kv@db/mail")}, &o),
            QString());
  EXPECT_EQ(o.store.port, 5432);

  const QString error =
      parseOptions({QStringLiteral("--db"), QStringLiteral("postgres://kv:geheim@/")}, &o);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(error.contains(QStringLiteral("geheim")));
}

TEST(DemoFirstRun, FillsTheStoreOnceWithAccountProgramTemplateAndCustomers) {
  DemoRig rig;
  ASSERT_EQ(rig.openError, QString());
  ASSERT_EQ(seedDemoData(*rig.host), QString());  // a second start adds nothing
  EXPECT_EQ(rig.count(QStringLiteral("mailaccount")), 1);
  EXPECT_EQ(rig.count(QStringLiteral("mailaccountuser"), QStringLiteral("userid=1")), 1);
  EXPECT_EQ(rig.count(QStringLiteral("xt_objects"), QStringLiteral("progid=101")), 1);
  EXPECT_EQ(rig.count(QStringLiteral("MailTemplet"), QStringLiteral("progID=101")), 1);
  EXPECT_EQ(rig.count(QLatin1String(kCustomerTable)), 3);
  EXPECT_EQ(rig.value(QStringLiteral("select masmtpservername||':'||masmtpport||' '||"
                                     "mausername||' '||mapop3servername||' '||mafromemailaddress "
                                     "from mailaccount")),
            QStringLiteral("127.0.0.1:2525 demo 127.0.0.1 demo@kvmail.test"));
  EXPECT_EQ(rig.value(QStringLiteral("select mapassword from mailaccount")),
            QStringLiteral("kvpass"));
  EXPECT_GT(rig.value(QStringLiteral("select length(email) from MailTemplet")).toInt(), 100);
}

TEST(DemoFirstRun, KeepsAnAccountTheHostAlreadyHas) {
  kvtest::StoreRig rig(kvtest::StoreRig::Engine::Sqlite, QStringLiteral("1"));
  kvmail::host::AccountSeed seed;
  seed.maid = 7;
  seed.name = QStringLiteral("公司邮箱");
  ASSERT_EQ(rig.seedAccount(seed), QString());
  ASSERT_EQ(seedDemoData(*rig.host), QString());
  EXPECT_EQ(rig.row(QStringLiteral("select count(*), max(maname) from mailaccount")),
            (QStringList{"1", "公司邮箱"}));
}

TEST(DemoMerge, RecordsCarryNameAndAddressItems) {
  const QString text = mergeRecords({{QStringLiteral("王经理"), QStringLiteral("w@x.test")},
                                     {QStringLiteral("李会计"), QStringLiteral("l@x.test")}},
                                    QStringLiteral("|"));
  EXPECT_EQ(text, QStringLiteral("[名]王经理") + QChar(0) +
                      QStringLiteral("[邮箱]w@x.test|[名]李会计") + QChar(0) +
                      QStringLiteral("[邮箱]l@x.test"));
  EXPECT_EQ(mergeRecords({}, QStringLiteral("|")), QString());
}

TEST(DemoQueue, QueuedMailIsWhatTheModuleSendsAndABrokenOneLeavesNoRow) {
  DemoRig rig;
  QString error;
  const long id = queueMail(
      *rig.host, demoOutgoingMail(QStringLiteral("演示"), QStringLiteral("d@x.test")), &error);
  ASSERT_GT(id, 0) << error.toStdString();
  const auto queue = rig.host->openQuery(kvmail::sql::sendQueue());
  ASSERT_FALSE(queue->isEmpty());
  EXPECT_EQ(queue->text(0).toLong(), id);
  EXPECT_EQ(rig.value(QStringLiteral("select 主题||'/'||CshgnsID||'/'||回复ID||'/'||[E-MAIL] from "
                                     "msgmail")),
            QStringLiteral("kvMail 演示：发货通知/2/%1/-1").arg(id));
  EXPECT_EQ(rig.value(QStringLiteral("select length(消息)=大小 from msgmail")),
            QStringLiteral("1"));

  // A mail that cannot be written leaves no row.
  auto broken = demoOutgoingMail(QStringLiteral("演示"), QStringLiteral("d@x.test"));
  broken.attachmentPaths = {rig.path(QStringLiteral("missing.pdf"))};
  EXPECT_EQ(queueMail(*rig.host, broken, &error), 0);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(rig.count(QStringLiteral("msgmail")), 1);
}

TEST(DemoMailList, ShowsDirectionAndHidesDeletedMail) {
  DemoRig rig;
  QString error;
  const auto mail = demoOutgoingMail(QStringLiteral("演示"), QStringLiteral("d@x.test"));
  const long queued = queueMail(*rig.host, mail, &error);
  const long sent = queueMail(*rig.host, mail, &error);
  const long gone = queueMail(*rig.host, mail, &error);
  rig.host->execute(kvmail::sql::markSent(QStringLiteral("127.0.0.1"), sent));
  rig.host->executeBound(QStringLiteral("update msgmail set del=1 where 邮件ID=?"),
                         {qlonglong(gone)});
  rig.host->executeBound(
      QStringLiteral("insert into msgmail(邮件ID,CshgnsID,发件人,发件人邮箱,主题,附件,"
                     "是否已读,messageID,del) values (?,1,'','w@x.test','来信',1,0,"
                     "'127.0.0.1',null)"),
      {qlonglong(gone + 1)});

  const QList<MailRow> rows = readMailList(*rig.host, &error);
  ASSERT_EQ(error, QString());
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].id, gone + 1);
  EXPECT_EQ(directionText(rows[0]), QStringLiteral("收件"));
  EXPECT_EQ(rows[0].from, QStringLiteral("w@x.test"));
  EXPECT_TRUE(rows[0].attachment);
  EXPECT_EQ(rows[1].id, sent);
  EXPECT_EQ(directionText(rows[1]), QStringLiteral("已发"));
  EXPECT_TRUE(rows[1].read);
  EXPECT_EQ(rows[2].id, queued);
  EXPECT_EQ(directionText(rows[2]), QStringLiteral("待发"));
  EXPECT_EQ(rows[2].from, QStringLiteral("演示 <d@x.test>"));
  EXPECT_EQ(mailListTexts(rows[0]).size(), mailListHeaders().size());
}

TEST(DemoAccountRecord, FlagsReadTheWayTheModuleReadsThemAndTheDefaultIsTheFallBack) {
  DemoRig rig;
  rig.host->execute(
      QStringLiteral("update mailaccount set maisnotdelete=2, maisafterdaydelete=2, "
                     "madeleteday=5, maisout=3"));
  QString error;
  AccountRecord r = loadAccountRecord(*rig.host, &error);
  ASSERT_TRUE(r.exists);
  EXPECT_FALSE(r.keepOnServer);  // only exactly 1 keeps mail on the server
  EXPECT_TRUE(r.deleteAfterDays && r.isOut && r.hasPassword && r.forCurrentUser);
  EXPECT_EQ(r.deleteDays, 5);
  rig.host->execute(QStringLiteral("update mailaccount set maisnotdelete=1"));
  EXPECT_TRUE(loadAccountRecord(*rig.host, &error).keepOnServer);

  rig.host->execute(QStringLiteral("delete from mailaccountuser"));
  r = loadAccountRecord(*rig.host, &error);
  EXPECT_TRUE(r.exists);
  EXPECT_FALSE(r.forCurrentUser);
  rig.host->execute(QStringLiteral("delete from mailaccount"));
  r = loadAccountRecord(*rig.host, &error);
  EXPECT_FALSE(r.exists);  // a fresh one to fill in
  EXPECT_TRUE(r.isDefault);
}

TEST(DemoAccountRecord, InvalidFieldsAreRefusedAndChangeNothing) {
  DemoRig rig;
  QString error;
  const AccountRecord good = loadAccountRecord(*rig.host, &error);
  const QString before =
      rig.value(QStringLiteral("select maname||mafromemailaddress||"
                               "masmtpservername from mailaccount"));
  const auto refused = [&](auto change) {
    AccountRecord r = good;
    change(r);
    const QString problem = saveAccountRecord(*rig.host, r);
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(problem, validateAccount(r));
  };
  refused([](AccountRecord& r) { r.name = QStringLiteral("  "); });
  refused([](AccountRecord& r) { r.smtp = QStringLiteral("mail server"); });
  refused([](AccountRecord& r) { r.smtp = QStringLiteral("x'; drop table msgmail"); });
  refused([](AccountRecord& r) { r.fromAddress = QStringLiteral("demo"); });
  refused([](AccountRecord& r) { r.replyTo = QStringLiteral("a@b@c"); });
  refused([](AccountRecord& r) { r.pop3.clear(); });
  refused([](AccountRecord& r) { r.userName.clear(); });
  refused([](AccountRecord& r) { r.smtpPort = 0; });
  refused([](AccountRecord& r) { r.pop3Security = 3; });
  refused([](AccountRecord& r) { r.certFile = QStringLiteral("/no/such/ca.pem"); });
  EXPECT_EQ(rig.value(QStringLiteral("select maname||mafromemailaddress||masmtpservername from "
                                     "mailaccount")),
            before);
  EXPECT_EQ(validateAccount(good), QString());
}

TEST(DemoAccountRecord, SavingWritesEveryColumnAndKeepsOrReplacesThePassword) {
  DemoRig rig;
  QString error;
  AccountRecord r = loadAccountRecord(*rig.host, &error);
  r.name = QStringLiteral("销售部");
  r.smtp = QStringLiteral("smtp.kvmail.test");
  r.smtpPort = 587;
  r.fromName = QStringLiteral("销售");
  r.fromAddress = QStringLiteral("sales@kvmail.test");
  r.userName = QStringLiteral("sales");
  r.replyTo = QStringLiteral("reply@kvmail.test");
  r.pop3 = QStringLiteral("pop.kvmail.test");
  r.keepOnServer = true;
  r.deleteAfterDays = true;
  r.deleteDays = 9;
  r.isOut = true;
  ASSERT_EQ(saveAccountRecord(*rig.host, r), QString());
  EXPECT_EQ(rig.value(QStringLiteral(
                "select maname||'|'||masmtpservername||'|'||masmtpport||'|'||mafromname||'|'||"
                "mafromemailaddress||'|'||mausername||'|'||mareplyemailaddress||'|'||"
                "mapop3servername||'|'||maisnotdelete||maisafterdaydelete||'|'||madeleteday||'|'||"
                "maisout||maisdefault||'|'||mapassword from mailaccount")),
            QStringLiteral("销售部|smtp.kvmail.test|587|销售|sales@kvmail.test|sales|"
                           "reply@kvmail.test|pop.kvmail.test|11|9|11|kvpass"));

  r.passwordChanged = true;
  r.newPassword = QStringLiteral("n3u");
  ASSERT_EQ(saveAccountRecord(*rig.host, r), QString());
  EXPECT_EQ(rig.value(QStringLiteral("select mapassword from mailaccount")), QStringLiteral("n3u"));
  EXPECT_EQ(rig.count(QStringLiteral("mailaccount")), 1);
  EXPECT_EQ(rig.count(QStringLiteral("mailaccountuser")), 1);
}

TEST(DemoAccountRecord, ANewDefaultAccountTakesOverTheUser) {
  DemoRig rig;
  QString error;
  AccountRecord r = loadAccountRecord(*rig.host, &error);
  r.exists = false;  // as the dialog does on an empty store
  r.name = QStringLiteral("第二帐户");
  r.isDefault = true;
  r.forCurrentUser = true;
  ASSERT_EQ(saveAccountRecord(*rig.host, r), QString());
  EXPECT_EQ(rig.count(QStringLiteral("mailaccount")), 2);
  EXPECT_EQ(rig.count(QStringLiteral("mailaccount"), QStringLiteral("maisdefault=1")), 1);
  EXPECT_EQ(rig.value(QStringLiteral("select maname from mailaccount where maisdefault=1")),
            QStringLiteral("第二帐户"));
  EXPECT_EQ(rig.value(QStringLiteral("select maid from mailaccountuser where userid=1")),
            QStringLiteral("2"));
  EXPECT_EQ(rig.value(QStringLiteral("select mapassword from mailaccount where maid=2")),
            QString());
  EXPECT_EQ(loadAccountRecord(*rig.host, &error).name, QStringLiteral("第二帐户"));
}
