#pragma once
// The window's texts for code outside TfrmMain, under the window's translation context.

#include <QCoreApplication>

struct MainText {
  Q_DECLARE_TR_FUNCTIONS(TfrmMain)
};
