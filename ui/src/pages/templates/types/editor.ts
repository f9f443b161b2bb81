// What the content editor needs of a custom field and of a reusable attachment.
export interface EditorCustomField {
  id: string;
  fieldKey: string;
  label: string;
}

export interface EditorAttachment {
  id: string;
  kind: string;
  fileName: string;
}
