#pragma once
// A captioned box of radio buttons laid out in columns, filled column by column, with the chosen
// item's index (-1 when none). Every radio group of the dialog is one of these.

#include <QCoreApplication>
#include <QGroupBox>
#include <QStringList>
#include <array>
#include <string>
#include <string_view>

#include "builder/Choices.h"

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

  // One of the choice lists' item texts in the interface's language (context "choices").
  static QString ChoiceText(std::string_view item) {
    const std::string text(item);
    return QCoreApplication::translate("choices", text.c_str());
  }

  template <std::size_t N>
  static QStringList ItemsOf(const std::array<std::string_view, N>& list) {
    QStringList items;
    for (std::string_view s : list) items << ChoiceText(s);
    return items;
  }
  template <size_t N>
  static QStringList ItemsOf(const std::array<choices::Choice, N>& list) {
    QStringList items;
    for (const choices::Choice& c : list) items << ChoiceText(c.text);
    return items;
  }

  // Adds items after those laid out in columns, in a row of their own under them (the first such
  // row under a line), so that the columns keep their places; their indexes follow on.
  void AddRow(const QStringList& items);

  int ItemIndex() const;
  void SetItemIndex(int index);
  int Columns() const { return FColumns; }
  QStringList Items() const { return FItems; }
  QRadioButton* Button(int index) const;

 signals:
  void itemIndexChanged(int index);  // -1 when SetItemIndex leaves no item chosen

 private:
  QStringList FItems;
  int FColumns;
  QButtonGroup* FGroup;
  bool FRowsAdded = false;
};
