// Back Up…, Restore… and the check after a configuration message, in the real main window with
// controllers played by loopback sockets that never answer a poll.
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "FlowGuiTest.h"
#include "link/backup/BackupFile.h"

namespace glintra::test {
namespace {

class BackupRestoreTest : public FlowTest {
  protected:
    QTableWidget* diagnostics() { return control<QTableWidget>(&form(), "gridDiagnostic"); }
    QLabel* status() { return control<QLabel>(&form(), "lblStatus"); }

    void backUpTo(const QString& path) {
        user.expectNamed(QStringLiteral("backupFileDialog"), chooseFile(path));
        click(control<QPushButton>(&form(), "btnBackup"));
        EXPECT_TRUE(user.allScriptsRan());
    }

    // Presses Restore…, chooses `path` and runs `choose` in the selection dialog.
    void restoreFrom(const QString& path, std::function<void(QDialog*)> choose) {
        user.expectNamed(QStringLiteral("restoreFileDialog"), chooseFile(path));
        if (choose) user.expectNamed(QStringLiteral("RestoreSelectionDialog"), std::move(choose));
        click(control<QPushButton>(&form(), "btnRestore"));
        EXPECT_TRUE(user.allScriptsRan());
        EXPECT_TRUE(user.unexpected.empty());
    }
};

TEST_F(BackupRestoreTest, AControllerThatDoesNotAnswerAfterOkGetsAnErrorRow) {
    start();
    const TGlintraCtrl record = controllerAt(2);
    ControllerSocket controller("127.0.0.2");
    list(record);
    user.expect(&config(), [this] { click(config().btnOK); });
    doubleClick(record.CurrentIP);
    ASSERT_TRUE(user.allScriptsRan());
    EXPECT_EQ(controller.withOpcode(Opcode::Config).size(), 1u);

    // The flow is over and nothing modal came up; the check reports the silence by itself.
    ASSERT_TRUE(waitFor([&] { return diagnostics()->rowCount() == 1; }));
    EXPECT_EQ(diagnostics()->item(0, 0)->data(Qt::UserRole), "Error");
    EXPECT_TRUE(diagnostics()->item(0, 2)->text().contains("02-47-4c-00-00-02"));
    EXPECT_TRUE(diagnostics()->item(0, 3)->text().startsWith("No reply after the settings"));
    EXPECT_EQ(status()->text(),
              "Glintra 16 MkII \"Stage\" at 127.0.0.2 (02:47:4c:00:00:02) did not answer after "
              "the settings were sent");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BackupRestoreTest, RestoreShowsEachControllerWithWhatChangesOrWhyNot) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("controllers.json"));
    start();
    const TGlintraCtrl stage = controllerAt(2);
    const TGlintraCtrl other = controllerAt(3);
    const sim::SimController hall = legacyAt(4);
    ControllerSocket stageSocket("127.0.0.2");
    ControllerSocket otherSocket("127.0.0.3");
    list(stage);
    list(other);
    list(hall);
    backUpTo(path);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(status()->text(), "Backed up 3 controller(s) to controllers.json");

    // A new start: the first controller has another name now, the second reports another
    // model, the legacy one is not listed.
    start();
    TGlintraCtrl renamed = stage;
    renamed.Nickname.fill(0);
    renamed.Nickname[0] = u'X';
    TGlintraCtrl replaced = other;
    replaced.ModelName = u"Glintra 4 MkII";
    list(renamed);
    list(replaced);

    struct Shown {
        QString title;
        bool checkable;
        bool checked;
        QStringList lines;
    };
    std::vector<Shown> shown;
    const auto look = [&](QDialog* dialog) {
        auto* tree = control<QTreeWidget>(dialog, "treeRestore");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            Shown s{item->text(0),
                    (item->flags() & Qt::ItemIsUserCheckable) != 0,
                    item->checkState(0) == Qt::Checked,
                    {}};
            for (int c = 0; c < item->childCount(); ++c) s.lines << item->child(c)->text(0);
            shown.push_back(s);
        }
    };
    restoreFrom(path, [&](QDialog* dialog) {
        look(dialog);
        click(control<QPushButton>(dialog, "btnRestoreCancel"));
    });
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "Glintra 16 MkII \"X\" at 127.0.0.2 (02:47:4c:00:00:02)");
    EXPECT_TRUE(shown[0].checkable && shown[0].checked);
    EXPECT_EQ(shown[0].lines, QStringList{QStringLiteral("nickname: X \u2192 Stage")});
    EXPECT_FALSE(shown[1].checkable);
    ASSERT_EQ(shown[1].lines.size(), 1);
    EXPECT_TRUE(shown[1].lines[0].startsWith("Cannot be restored: ")) << shown[1].lines[0];
    EXPECT_FALSE(shown[2].checkable);
    EXPECT_EQ(shown[2].lines,
              QStringList{QStringLiteral("Not in the device list: search for it, then restore "
                                         "again")});
    // Cancel sends nothing.
    EXPECT_TRUE(stageSocket.withOpcode(Opcode::Config).empty());

    // Restore: the configuration goes out once; the socket never answers the polls that follow,
    // so the check fails and says so in a message box.
    restoreFrom(path,
                [&](QDialog* dialog) { click(control<QPushButton>(dialog, "btnRestoreChosen")); });
    EXPECT_EQ(stageSocket.withOpcode(Opcode::Config).size(), 1u);
    EXPECT_TRUE(otherSocket.withOpcode(Opcode::Config).empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Restored and verified 0 of 1 controller(s)."))
        << messages.shown[0].text;
    EXPECT_TRUE(messages.shown[0].text.contains(
        "did not answer after the configuration (1 attempt, 8 poll(s)): it may not have taken "
        "it"));
}

// A controller that already has every saved setting has nothing to restore: its row has no box
// to tick, ticking it anyway does not make Restore send to it, and only the changed controller
// gets a message.
TEST_F(BackupRestoreTest, AControllerThatAlreadyHasItsSettingsIsNotSent) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("controllers.json"));
    start();
    const TGlintraCtrl stage = controllerAt(2);
    const TGlintraCtrl same = controllerAt(3);
    ControllerSocket stageSocket("127.0.0.2");
    ControllerSocket sameSocket("127.0.0.3");
    list(stage);
    list(same);
    backUpTo(path);

    start();
    TGlintraCtrl renamed = stage;
    renamed.Nickname.fill(0);
    renamed.Nickname[0] = u'X';
    list(renamed);
    list(same);

    bool sameCheckable = true;
    QStringList sameLines;
    bool restoreWithOnlyTheSameTicked = true;
    restoreFrom(path, [&](QDialog* dialog) {
        auto* tree = control<QTreeWidget>(dialog, "treeRestore");
        auto* restore = control<QPushButton>(dialog, "btnRestoreChosen");
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* changedItem = tree->topLevelItem(0);
        QTreeWidgetItem* sameItem = tree->topLevelItem(1);
        ASSERT_TRUE(sameItem->text(0).contains("127.0.0.3")) << sameItem->text(0).toStdString();
        sameCheckable = (sameItem->flags() & Qt::ItemIsUserCheckable) != 0;
        for (int c = 0; c < sameItem->childCount(); ++c) sameLines << sameItem->child(c)->text(0);

        changedItem->setCheckState(0, Qt::Unchecked);
        sameItem->setCheckState(0, Qt::Checked);
        restoreWithOnlyTheSameTicked = restore->isEnabled();
        changedItem->setCheckState(0, Qt::Checked);
        click(restore);
    });
    EXPECT_FALSE(sameCheckable);
    EXPECT_EQ(sameLines, QStringList{"Nothing changes: nothing is sent"});
    EXPECT_FALSE(restoreWithOnlyTheSameTicked);
    EXPECT_EQ(stageSocket.withOpcode(Opcode::Config).size(), 1u);
    EXPECT_TRUE(sameSocket.withOpcode(Opcode::Config).empty());
    // The socket never answers: only the controller sent to is reported.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Restored and verified 0 of 1 controller(s)."))
        << messages.shown[0].text.toStdString();
}

TEST_F(BackupRestoreTest, AFileThatIsNotABackupIsRefusedBeforeAnythingIsShown) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("broken.json"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("{\"format\": ");
    }
    start();
    restoreFrom(path, {});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_FALSE(messages.shown[0].text.isEmpty());

    // With nothing listed there is nothing to back up, and no file dialog opens.
    messages.shown.clear();
    click(control<QPushButton>(&form(), "btnBackup"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_TRUE(user.unexpected.empty());
}

// One MAC answering from two addresses (a cloned controller): Back Up… writes nothing and says
// which MAC answers from where, until the row of the one to keep is selected.
TEST_F(BackupRestoreTest, AMacAnsweringFromTwoAddressesIsBackedUpOnlyOnceChosen) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("controllers.json"));
    start();
    const TGlintraCtrl original = controllerAt(2);
    TGlintraCtrl clone = controllerAt(3);
    clone.MAC = original.MAC;
    clone.Nickname.fill(0);
    clone.Nickname[0] = u'C';
    list(original);
    list(clone);
    list(controllerAt(4));

    click(control<QPushButton>(&form(), "btnBackup"));
    EXPECT_TRUE(user.unexpected.empty());  // no file dialog
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages.shown[0].text.contains(
        "02-47-4c-00-00-02 answers from two addresses, 127.0.0.2 and 127.0.0.3"))
        << messages.shown[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    messages.shown.clear();

    auto* grid = control<QTableView>(&form(), "Network_Grid");
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 2).data().toString() != "127.0.0.3") continue;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }
    backUpTo(path);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(status()->text(), "Backed up 2 controller(s) to controllers.json");
    const backup::BackupReadResult read = backup::readBackupFile(path);
    ASSERT_TRUE(read.document) << read.error.toStdString();
    ASSERT_EQ(read.document->controllers.size(), 2u);
    const auto& kept = read.document->controllers[0];
    EXPECT_EQ(kept.identity.mac, original.MAC);
    ASSERT_EQ(kept.values[3].field->name, "nickname");
    EXPECT_EQ(std::get<Text>(kept.values[3].value), u"C");

    // Restoring that file is no guess between the two either: the twin cannot be ticked.
    QStringList titles;
    QStringList twinLines;
    bool twinCheckable = true;
    restoreFrom(path, [&](QDialog* dialog) {
        auto* tree = control<QTreeWidget>(dialog, "treeRestore");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            titles << item->text(0);
            if (!item->text(0).contains("02-47-4c-00-00-02")) continue;
            twinCheckable = (item->flags() & Qt::ItemIsUserCheckable) != 0;
            for (int c = 0; c < item->childCount(); ++c) twinLines << item->child(c)->text(0);
        }
        click(control<QPushButton>(dialog, "btnRestoreCancel"));
    });
    EXPECT_EQ(titles.size(), 2) << titles.join('|');
    EXPECT_FALSE(twinCheckable);
    EXPECT_EQ(twinLines, QStringList{"Cannot be restored: 02-47-4c-00-00-02 answers from two "
                                     "addresses, 127.0.0.2 and 127.0.0.3"})
        << twinLines.join('|');
}

}  // namespace
}  // namespace glintra::test
