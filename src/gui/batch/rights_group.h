#pragma once

#include <QGroupBox>

#include "core/image/metadata_rights.h"

class QCheckBox;
class QLineEdit;

namespace marquetta {

// "Rights in the results": the creator, copyright notice, usage terms and
// web statement written into every result's metadata (text variables
// allowed), and "Remove location".
class RightsGroup : public QGroupBox {
    Q_OBJECT
  public:
    explicit RightsGroup(QWidget* parent = nullptr);

    MetadataRights Rights() const;
    void ShowRights(const MetadataRights& rights);

    QLineEdit* CreatorEdit = nullptr;
    QLineEdit* CopyrightEdit = nullptr;
    QLineEdit* TermsEdit = nullptr;
    QLineEdit* UrlEdit = nullptr;
    QCheckBox* RemoveLocationBox = nullptr;
};

}  // namespace marquetta
