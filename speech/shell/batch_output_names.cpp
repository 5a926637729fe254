/*
 * Gives each document its own output base name: the path without its extension, with the extension
 * added after "_" when several documents share that stem, and " (2)", " (3)" and so on while the
 * name is still taken.
 */
#include "shell/batch_output_names.h"

#include <QHash>
#include <QSet>

#include "settings/kel_path_manager.h"

QStringList BatchOutputBases(const QStringList& documents) {
  KelPathManager paths;
  QHash<QString, int> sharing;
  for (const QString& document : documents) ++sharing[paths.RemoveExtension(document)];

  QStringList bases;
  QSet<QString> taken;
  for (const QString& document : documents) {
    const QString withoutExtension = paths.RemoveExtension(document);
    const QString extension = paths.GetExtension(document);
    // Example: "/a/talk.txt" and "/a/talk.doc" give "/a/talk_txt" and "/a/talk_doc", while a lone
    // "/a/note.txt" gives "/a/note".
    const QString base = sharing.value(withoutExtension) > 1 && !extension.isEmpty()
                             ? withoutExtension + QStringLiteral("_") + extension.mid(1)
                             : withoutExtension;
    QString name = base;
    // Example: "/a/talk.txt" listed twice gives "/a/talk_txt" and then "/a/talk_txt (2)".
    for (int number = 2; taken.contains(name); ++number) name = base + QStringLiteral(" (%1)").arg(number);
    taken.insert(name);
    bases << name;
  }
  return bases;
}
