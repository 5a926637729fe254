// The tags that make quoted passages speak with the quoted-text voice.
#pragma once

#include <QString>

namespace voices {

struct QuotedVoice {
  QString name;
  int speed = 0;
  int pitch = 0;
};

QString quotedOpeningTags(const QuotedVoice& voice);
QString quotedClosingTags();

// Wraps every passage in double quotes and every passage in guillemets of the text between the
// tags (quotes inside a tag are its own); from a quote of a tag the menu inserts on, no further
// double-quoted passage is wrapped. Answers whether anything was wrapped, so the caller can keep
// the tags from outliving the speak call.
bool wrapQuotedText(QString& text, const QuotedVoice& voice);

// What the quoted-text dialog puts before a text it speaks to let the user hear a choice.
QString quotedSampleTags(const QuotedVoice& voice);

}  // namespace voices
