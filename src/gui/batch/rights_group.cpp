#include "gui/batch/rights_group.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace marquetta {

namespace {

QLineEdit* RightsEdit(const char* name, const QString& hint) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(static_cast<int>(kMaxRightsLength));
    edit->setPlaceholderText(hint);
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

    auto* form = new QFormLayout(this);
    form->addRow(tr("Creator:"), CreatorEdit);
    form->addRow(tr("Copyright:"), CopyrightEdit);
    form->addRow(tr("Usage terms:"), TermsEdit);
    form->addRow(tr("Web statement:"), UrlEdit);
    form->addRow(RemoveLocationBox);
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
