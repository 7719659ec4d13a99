#pragma once

#include "yu/symbol.h"

// The values of a control's named parameters: 43 texts and the thumbnail flag. A text counts as
// set when it is not empty. The facade keeps one block and the plug-in manager its own copy,
// replaced with each hand-over.
struct PluginParams {
    yu::Symbol sourceurl;
    yu::Symbol edurl;
    yu::Symbol src;
    yu::Symbol mapurl;
    yu::Symbol urltemplate;
    yu::Symbol getmarkupurl;
    yu::Symbol viewableoid;
    yu::Symbol uiconfigurl;
    yu::Symbol interferencepropertiesurl;
    yu::Symbol interferencereportoid;
    yu::Symbol blparams;
    bool thumbnail = false;
    yu::Symbol lmt;
    yu::Symbol img;
    yu::Symbol renderatstartup;
    yu::Symbol urlbase;
    yu::Symbol modifymarkupurl;
    yu::Symbol username;
    yu::Symbol useremail;
    yu::Symbol userid;
    yu::Symbol usertelno;
    yu::Symbol modifymarkupparam;
    yu::Symbol backgroundcolor;
    yu::Symbol viewingmode;
    yu::Symbol helpurl;
    yu::Symbol heading;
    yu::Symbol renderannotation;
    yu::Symbol renderviewable;
    yu::Symbol edition;
    yu::Symbol hosttype;
    yu::Symbol configoptions;
    yu::Symbol configurl;
    yu::Symbol locParamNames;
    yu::Symbol locParamValues;
    yu::Symbol LMQConnectionID;
    yu::Symbol saveurl;
    yu::Symbol batchprint;
    yu::Symbol getetb;
    yu::Symbol linkurl;
    yu::Symbol defaultdisplaylanguages;
    yu::Symbol nonce;
    yu::Symbol apprulesurl;
    yu::Symbol locale;
    yu::Symbol containeroid;
};
