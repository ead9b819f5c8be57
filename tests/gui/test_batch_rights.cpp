/*
 * Checks the rights group of the batch settings dialog against a settings file in the fixture's
 * sandbox. Each test starts from a [Rights] section written before the window opens. It reaches
 * the group through the Pictures page and types into its line edits through Type. It then reads
 * the file back with Stored to see what the window actually kept. Messages the window shows are
 * captured by the fixture's scripted dialogs, so a refused text is checked by counting them and
 * reading their text.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include "core/settings/rights_settings.h"
#include "gui/batch/batch_settings_dialog.h"
#include "gui/batch/pictures_page.h"
#include "gui/batch/rights_group.h"
#include "main_window_fixture.h"

using marquetta::MetadataRights;

// The batch settings' rights fields show the settings file's [Rights] and
// store each change at once; a text that could break the metadata is told
// and not stored.
class TestBatchRights : public QObject {
    Q_OBJECT
  private:
    // The fixture owns the sandbox, the scripted dialogs and the window; init opens it and cleanup
    // closes it, so each test gets a fresh window.
    MainWindowFixture f_;

    marquetta::RightsGroup* Group() const {
        return f_.window->findChild<marquetta::PicturesPage*>()->BatchSettings()->GroupBox1;
    }
    // Re-reads the settings file from disk on every call instead of asking the widgets, so a
    // comparison sees only what was written. The dereference relies on ReadRightsSetting giving a
    // value for this file.
    MetadataRights Stored() const {
        const QString file = f_.sandbox.path(QStringLiteral("marquetta.ini"));
        return *marquetta::ReadRightsSetting(marquetta::IniContent::FromFile(file), file);
    }
    // setText leaves the edit unmodified, so the flag is set again before editingFinished is
    // emitted, as it would be after the user typed the text and left the field.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        edit->setModified(true);
        Q_EMIT edit->editingFinished();
    }

  private Q_SLOTS:
    void init() {
        f_.sandbox.write(QStringLiteral("marquetta.ini"),
                         "[Rights]\nCreator=Ann\nWebStatement=https://example.org/r\n");
        QVERIFY(f_.Open());
    }
    void cleanup() { f_.Close(); }

    void fieldsShowTheStoredRights() {
        marquetta::RightsGroup* group = Group();
        QCOMPARE(group->title(), QStringLiteral("Rights in the results"));
        QCOMPARE(group->CreatorEdit->text(), QStringLiteral("Ann"));
        QCOMPARE(group->CopyrightEdit->text(), QString());
        QCOMPARE(group->UrlEdit->text(), QStringLiteral("https://example.org/r"));
        QVERIFY(!group->RemoveLocationBox->isChecked());
    }

    void eachChangeIsStored_data() {
        // The field number indexes both edits[] and fields[] in eachChangeIsStored, so the order
        // here must match theirs.
        QTest::addColumn<int>("field");  // 0 creator, 1 copyright, 2 terms, 3 URL
        QTest::addColumn<QString>("text");
        QTest::newRow("creator") << 0 << QStringLiteral("Zoë Ångström");
        QTest::newRow("copyright with a variable") << 1 << QStringLiteral("© {date:yyyy} Zoë");
        QTest::newRow("terms") << 2 << QStringLiteral("Ask first");
        // An empty text must replace the stored URL rather than be ignored as no change.
        QTest::newRow("URL emptied") << 3 << QString();
    }
    void eachChangeIsStored() {
        QFETCH(int, field);
        QFETCH(QString, text);
        marquetta::RightsGroup* group = Group();
        QLineEdit* edits[] = {group->CreatorEdit, group->CopyrightEdit, group->TermsEdit,
                              group->UrlEdit};
        // expected starts from what the file already holds, so only the typed field differs. For
        // the "terms" row it holds Creator "Ann", the stored URL and UsageTerms "Ask first".
        MetadataRights expected = Stored();
        QString* fields[] = {&expected.Creator, &expected.Copyright, &expected.UsageTerms,
                             &expected.WebStatement};
        *fields[field] = text;
        Type(edits[field], text);
        QCOMPARE(Stored(), expected);

        // The checkbox is stored on top of the text change, and neither change may show a message.
        group->RemoveLocationBox->setChecked(true);
        expected.RemoveLocation = true;
        QCOMPARE(Stored(), expected);
        QCOMPARE(f_.dialogs->messages.size(), 0);
    }

    void aControlCharacterIsRefused() {
        marquetta::RightsGroup* group = Group();
        // A tab is a control character. One message is expected, and both the file and the edit
        // must still hold "Ann".
        Type(group->CreatorEdit, QStringLiteral("Ann\tBo"));
        QCOMPARE(f_.dialogs->messages.size(), 1);
        QVERIFY2(f_.dialogs->messages[0].text.contains(QLatin1String("control character")),
                 qPrintable(f_.dialogs->messages[0].text));
        QCOMPARE(Stored().Creator, QStringLiteral("Ann"));
        QCOMPARE(group->CreatorEdit->text(), QStringLiteral("Ann"));
    }
};

QTEST_MAIN(TestBatchRights)
#include "test_batch_rights.moc"
