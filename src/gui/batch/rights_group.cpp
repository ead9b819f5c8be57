#include "gui/batch/rights_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace marquetta {

namespace {

// QLineEdit's own space between its frame and its text, on each side.
constexpr int kLineEditTextMargin = 2;

// The hint says what an empty field does ("not written"), so it is shown
// whole in every language: the field is at least as wide as the hint.
int WidthForHint(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QMargins margins = edit.textMargins();
    const QSize text(edit.fontMetrics().horizontalAdvance(edit.placeholderText()) +
                         2 * kLineEditTextMargin + margins.left() + margins.right(),
                     edit.fontMetrics().height());
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &edit).width();
}

QLineEdit* RightsEdit(const char* name, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(static_cast<int>(kMaxRightsLength));
    edit->setPlaceholderText(hint);
    edit->setMinimumWidth(WidthForHint(*edit));
    return edit;
}

}  // namespace

RightsGroup::RightsGroup(QWidget* parent) : QGroupBox(tr("Rights in the results"), parent) {
    setObjectName(QStringLiteral("RightsGroup"));
    CreatorEdit = RightsEdit("CreatorEdit", tr("not written"));
    CopyrightEdit = RightsEdit("CopyrightEdit", tr("© {date:yyyy} ..."));
    TermsEdit = RightsEdit("TermsEdit", tr("not written"));
    UrlEdit = RightsEdit("UrlEdit", tr("https://..."));
    RemoveLocationBox = new QCheckBox(tr("Remove location"));
    RemoveLocationBox->setObjectName(QStringLiteral("RemoveLocationBox"));

    // Two fields a row: the batch dialog must still fit a screen of 500
    // pixels' height at twice the scale.
    auto* grid = new QGridLayout(this);
    const auto addField = [grid](const QString& caption, QLineEdit* edit, int row, int column) {
        auto* label = new QLabel(caption);
        label->setBuddy(edit);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
    };
    addField(tr("Creator:"), CreatorEdit, 0, 0);
    addField(tr("Copyright:"), CopyrightEdit, 0, 2);
    addField(tr("Usage terms:"), TermsEdit, 1, 0);
    addField(tr("Web statement:"), UrlEdit, 1, 2);
    grid->addWidget(RemoveLocationBox, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

MetadataRights RightsGroup::Rights() const {
    return {CreatorEdit->text(), CopyrightEdit->text(), TermsEdit->text(), UrlEdit->text(),
            RemoveLocationBox->isChecked()};
}

void RightsGroup::ShowRights(const MetadataRights& rights) {
    CreatorEdit->setText(rights.Creator);
    CopyrightEdit->setText(rights.Copyright);
    TermsEdit->setText(rights.UsageTerms);
    UrlEdit->setText(rights.WebStatement);
    RemoveLocationBox->setChecked(rights.RemoveLocation);
}

}  // namespace marquetta
