import { Table, VisuallyHidden, type TableProps } from '@mantine/core';
import type { ReactNode } from 'react';

export interface ListTableProps extends Omit<TableProps, 'children'> {
  /** Below this width, in pixels, the table scrolls sideways instead of squeezing its columns. */
  minWidth: number;
  /** The column headings, in column order. */
  headings: ReactNode[];
  /** The screen-reader name of a last column of row actions that shows no heading; no such column by default. */
  actionsLabel?: string;
  /** The body rows (`Table.Tr`). */
  children: ReactNode;
}

/** A list's table: a heading row and the rows a page gives it, scrolling sideways when narrow. */
export function ListTable({ minWidth, headings, actionsLabel, children, ...tableProps }: ListTableProps) {
  return (
    <Table.ScrollContainer minWidth={minWidth}>
      <Table {...tableProps}>
        <Table.Thead>
          <Table.Tr>
            {headings.map((heading, column) => (
              // Headings never move, so the column is the key.
              <Table.Th key={column}>{heading}</Table.Th>
            ))}
            {actionsLabel === undefined ? null : (
              <Table.Th>
                <VisuallyHidden>{actionsLabel}</VisuallyHidden>
              </Table.Th>
            )}
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>{children}</Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}
ListTable.displayName = 'ListTable';
