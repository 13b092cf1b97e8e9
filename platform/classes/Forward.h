// Forward.h: forward declarations of the platform's classes layer, for headers that only need a
// pointer or a reference.
#pragma once

namespace kx {

class TObject;
class TClassRef;
struct TPropInfo;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TOwnedCollection;
class TList;
class TObjectList;
class IInterface;
class TInterfacedObject;
class TFiler;
class TReader;
class TWriter;
class TStream;
class TMemoryStream;
class TFileStream;
class TStringStream;
class TStrings;
class TStringList;
// Declared with the user interface's actions; components only pass it on.
class TBasicAction;

} // namespace kx
