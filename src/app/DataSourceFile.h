#pragma once
// The data source file: dbinfo.txt in the program's folder, an initialisation file whose
// section "Data Sources" holds one entry per data source, name = the connect text
// "user/password@database" scrambled with a seed carried in it. The program only reads it.
//
// Choosing among several data sources is done by the login window, which lives above this
// layer: start-up installs it as the data source chooser. Without one installed the first
// data source is taken.

#include <QString>
#include <QStringList>

#include <functional>

namespace kalmor {

QString dataSourceFilePath();

// The names of the data sources in file order (at most 4,095 characters of names).
QStringList dataSourceNames();

// The plain connect text of one data source (its value, at most 255 characters,
// unscrambled); empty when the entry is missing.
QString dataSourceConnectText(const QString& name);

// Asks the user to choose among names (two or more; the first is preselected) and answers
// the chosen name. Cancelling ends the program (EndProgram).
using DataSourceChooser = std::function<QString(const QStringList& names)>;
void setDataSourceChooser(DataSourceChooser chooser);

// The data source of this run: the one already chosen (session().ChosenDataSource), else
// the only one of the file, else the one the user chooses through the chooser. Empty when
// the file is missing or has no entries. The answer is kept for the rest of the run.
QString ChooseDataSource();

// Fills DbUsername, DbPassword and DbName from the chosen data source. When anything
// fails the three stay as they were and nothing is reported.
void ReadDataSource();

} // namespace kalmor
