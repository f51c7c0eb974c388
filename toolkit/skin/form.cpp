#include <toolkit/skin/form.h>

Form::Form() = default;
Form::~Form() = default;
